/*
 * R6IDERO is a TPlus model over T6Base, built with TPlusModel's inherited constructors.
 */
#ifndef SATLINK_TPLUS_R6IDERO_H
#define SATLINK_TPLUS_R6IDERO_H

#include "tplus/T6Base.h"
#include "tplus/TPlusModel.h"

class R6IDERO : public TPlusModel<T6Base, TPLUS_MODEL_R6IDERO> {
public:
    using TPlusModel::TPlusModel;
    ~R6IDERO() override;
};

#endif
