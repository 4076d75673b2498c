/*
 * Constructors and codes of the T8N model, all read from its kTJModels row; the packet constructor
 * decodes through constructFromPacket.
 */
#include "tj/T8N.h"

T8N::T8N() { T8N::initAttributes(); }

T8N::T8N(const unsigned char* packet) : TJ8Base(packet) { constructFromPacket(packet); }

T8N::~T8N() = default;

void T8N::initAttributes() { declareParameters(kTJModels[TJ_MODEL_T8N]); }

int T8N::typeIDCode() { return kTJModels[TJ_MODEL_T8N].typeCode; }

int T8N::receiverTypeCode() { return kTJModels[TJ_MODEL_T8N].deviceType; }
