// The T6V family as data: the attribute word of every parameter both models
// declare, and what tells one model from the other (its description: type
// code, DEVICE_TYPE number, the parameters only it declares, its own key
// block and the one difference of its status decoding). Each model class
// holds its description in its own source; the behaviour is all T6VBase's.
#ifndef SATLINK_T6V_T6VMODELTABLE_H
#define SATLINK_T6V_T6VMODELTABLE_H

#include <cstddef>
#include <cstdint>

#include "core/Password.h"
#include "core/ReceiverParameter.h"

// One declared parameter and its attribute word.
struct T6VDeclaration {
    ReceiverParameter parameter;
    uint16_t word;
};

// The 83 parameters both models declare.
extern const T6VDeclaration kT6VDeclarations[];
extern const size_t kT6VDeclarationCount;

struct T6VDescription {
    int typeCode;                 // byte 32 of its status packet, and its device code
    int deviceType;               // its DEVICE_TYPE number (receiverTypeCode)
    const T6VDeclaration* own;    // the parameters only this model declares
    size_t ownCount;
    pstruct* keyBlock;            // the key block this model signs with, its own
    // CARRIER_FREQUENCY reads the L-band word as signed (T6VCA) rather than
    // unsigned (T6V); the texts differ only for words of 32768 and more.
    bool signedCarrierWord;
};

#endif
