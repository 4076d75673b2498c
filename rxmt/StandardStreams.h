// The three standard descriptors at start-up and the standard streams at
// exit.
#ifndef RXMT_STANDARDSTREAMS_H
#define RXMT_STANDARDSTREAMS_H

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that
// no socket or file opened later takes its number and receives what is meant
// for a standard stream. Called first thing at start-up. False when one
// could not be opened.
bool openClosedStandardDescriptors();

// Flushes standard output and standard error; true when neither has had a
// write error.
bool standardStreamsWritten();

#endif
