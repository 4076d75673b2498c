/*
 * Declares Z6IRODAZU as the TPLUS_MODEL_Z6IRODAZU row on T6Base, with both TPlusModel constructors
 * inherited.
 */
#ifndef SATLINK_TPLUS_Z6IRODAZU_H
#define SATLINK_TPLUS_Z6IRODAZU_H

#include "tplus/T6Base.h"
#include "tplus/TPlusModel.h"

class Z6IRODAZU : public TPlusModel<T6Base, TPLUS_MODEL_Z6IRODAZU> {
public:
    using TPlusModel::TPlusModel;
    ~Z6IRODAZU() override;
};

#endif
