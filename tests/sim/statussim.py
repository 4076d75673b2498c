"""The receiver families the bench only discovers and polls for their
status, played by the simulator core alone (simcore.Receiver): their models
and the layout of their generic status packet.  A family that gets a
module of its own takes its row out of this table.
"""

from simcore import Family, Receiver, StatusLayout

# family: ({model name: device code}, status packet length, MAC offset)
STATUS_ONLY = {
    # A device code no family claims.
    "other": ({}, 424, 34),
}

FAMILIES = [Family(name, Receiver, models=models, status=StatusLayout(length, mac_offset))
            for name, (models, length, mac_offset) in STATUS_ONLY.items()]
