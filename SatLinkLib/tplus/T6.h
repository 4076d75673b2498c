/*
 * The T6 model: TPlusModel over T6Base with TPLUS_MODEL_T6, constructors inherited.
 */
#ifndef SATLINK_TPLUS_T6_H
#define SATLINK_TPLUS_T6_H

#include "tplus/T6Base.h"
#include "tplus/TPlusModel.h"

class T6 : public TPlusModel<T6Base, TPLUS_MODEL_T6> {
public:
    using TPlusModel::TPlusModel;
    ~T6() override;
};

#endif
