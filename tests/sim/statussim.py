"""The receiver families the bench only discovers and polls for their
status, played by the simulator core alone (simcore.Receiver): their models
and the layout of their generic status packet.  A family that gets a
module of its own takes its row out of this table.
"""

from simcore import Family, Receiver, StatusLayout

# family: ({model name: device code}, status packet length, MAC offset)
STATUS_ONLY = {
    "t4plus": ({"T4CA": 103, "D4OZADE": 105, "T4FK": 107, "T4PLUS": 105, "D4IROVI": 102, "Z4IZIZO": 106,
                "D4OZEZEVI": 104, "T4IPREMAP": 108}, 426, 34),
    "t6": ({"T6": 112, "R6UVE": 113, "T6CA": 114, "R6IDERO": 115, "Z6IRODAZU": 120, "Z6ARUVAVE2": 121,
            "Z6UDOVORADUZ": 122, "T6FK": 116, "D6ODURO": 117, "T6J": 119}, 424, 34),
    # A device code no family claims.
    "other": ({}, 424, 34),
}

FAMILIES = [Family(name, Receiver, models=models, status=StatusLayout(length, mac_offset))
            for name, (models, length, mac_offset) in STATUS_ONLY.items()]
