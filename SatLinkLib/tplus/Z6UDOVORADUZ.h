/*
 * Declares Z6UDOVORADUZ as the TPLUS_MODEL_Z6UDOVORADUZ row on T6Base, with both TPlusModel
 * constructors inherited.
 */
#ifndef SATLINK_TPLUS_Z6UDOVORADUZ_H
#define SATLINK_TPLUS_Z6UDOVORADUZ_H

#include "tplus/T6Base.h"
#include "tplus/TPlusModel.h"

class Z6UDOVORADUZ : public TPlusModel<T6Base, TPLUS_MODEL_Z6UDOVORADUZ> {
public:
    using TPlusModel::TPlusModel;
    ~Z6UDOVORADUZ() override;
};

#endif
