/*
 * Declares Z4IZIZO as the TPLUS_MODEL_Z4IZIZO row on T4PlusBase, with both TPlusModel constructors
 * inherited.
 */
#ifndef SATLINK_TPLUS_Z4IZIZO_H
#define SATLINK_TPLUS_Z4IZIZO_H

#include "tplus/T4PlusBase.h"
#include "tplus/TPlusModel.h"

class Z4IZIZO : public TPlusModel<T4PlusBase, TPLUS_MODEL_Z4IZIZO> {
public:
    using TPlusModel::TPlusModel;
    ~Z4IZIZO() override;
};

#endif
