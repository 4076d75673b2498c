/*
 * The T6FK model: TPlusModel over T6Base with TPLUS_MODEL_T6FK, constructors inherited.
 */
#ifndef SATLINK_TPLUS_T6FK_H
#define SATLINK_TPLUS_T6FK_H

#include "tplus/T6Base.h"
#include "tplus/TPlusModel.h"

class T6FK : public TPlusModel<T6Base, TPLUS_MODEL_T6FK> {
public:
    using TPlusModel::TPlusModel;
    ~T6FK() override;
};

#endif
