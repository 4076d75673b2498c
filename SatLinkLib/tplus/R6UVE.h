/*
 * R6UVE is a TPlus model over T6Base, built with TPlusModel's inherited constructors.
 */
#ifndef SATLINK_TPLUS_R6UVE_H
#define SATLINK_TPLUS_R6UVE_H

#include "tplus/T6Base.h"
#include "tplus/TPlusModel.h"

class R6UVE : public TPlusModel<T6Base, TPLUS_MODEL_R6UVE> {
public:
    using TPlusModel::TPlusModel;
    ~R6UVE() override;
};

#endif
