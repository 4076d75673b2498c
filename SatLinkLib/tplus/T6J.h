/*
 * The T6J model: TPlusModel over T6Base with TPLUS_MODEL_T6J, constructors inherited.
 */
#ifndef SATLINK_TPLUS_T6J_H
#define SATLINK_TPLUS_T6J_H

#include "tplus/T6Base.h"
#include "tplus/TPlusModel.h"

class T6J : public TPlusModel<T6Base, TPLUS_MODEL_T6J> {
public:
    using TPlusModel::TPlusModel;
    ~T6J() override;
};

#endif
