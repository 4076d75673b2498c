/*
 * Declares Z6ARUVAVE2 as the TPLUS_MODEL_Z6ARUVAVE2 row on T6Base, with both TPlusModel
 * constructors inherited.
 */
#ifndef SATLINK_TPLUS_Z6ARUVAVE2_H
#define SATLINK_TPLUS_Z6ARUVAVE2_H

#include "tplus/T6Base.h"
#include "tplus/TPlusModel.h"

class Z6ARUVAVE2 : public TPlusModel<T6Base, TPLUS_MODEL_Z6ARUVAVE2> {
public:
    using TPlusModel::TPlusModel;
    ~Z6ARUVAVE2() override;
};

#endif
