// Results of saving and loading a receiver's XML configuration file.
#ifndef SATLINK_XML_CONFIGFILERESULT_H
#define SATLINK_XML_CONFIGFILERESULT_H

// Receiver::saveConfigToXML. Every code but CONFIG_SAVED leaves an old file
// untouched.
enum ConfigSaveResult : int {
    CONFIG_SAVED = 0,
    CONFIG_SAVE_NO_MODEL_NAME = 1,  // the receiver's DEVICE_TYPE names no model (no root name)
    CONFIG_SAVE_WRITE_FAILED = 2,   // the file could not be written, or the path is no file to replace
    CONFIG_SAVE_VALUE_NOT_READ = 3  // a value the file holds was never read from the receiver (its status
                                    // or read-back did not come) nor committed by an apply
};

// Receiver::loadConfigFromXML, in the order the checks run. Every code but
// CONFIG_LOADED leaves nothing pending.
enum ConfigLoadResult : int {
    CONFIG_LOADED = 0,
    CONFIG_CANNOT_LOAD = 2,          // missing, not a regular file, over the size or nesting cap, not XML, empty
    CONFIG_NOT_A_CONFIG = 3,         // no first node, or its name lacks "_CONFIG"
    CONFIG_OTHER_FAMILY = 14,        // file and receiver on different sides of the T8 family split
    CONFIG_NO_CONTENT = 4,           // root without CONTENT
    CONFIG_NO_SATELLITE = 5,         // root without SATELLITE
    CONFIG_NO_LNB = 6,               // SATELLITE without LNB
    CONFIG_NO_LNB_SPEC = 7,          // LNB without LNBSpec
    CONFIG_NO_LNB_CONTROL = 8,       // LNB without LNBControl
    CONFIG_NO_SIGNAL = 9,            // SATELLITE without SIGNAL
    CONFIG_NO_NETWORK = 13,          // NETWORK asked for and missing
    CONFIG_BAD_VALUE = 10,           // a value of the file is not of its kind (address, port, PID, number, word)
    CONFIG_NO_TRANSPORT_STREAM = 12  // CONTENT without TRANSPORT_STREAM
};

#endif
