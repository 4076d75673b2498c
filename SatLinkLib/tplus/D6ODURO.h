/*
 * D6ODURO is a TPlus model over T6Base, built with TPlusModel's inherited constructors.
 */
#ifndef SATLINK_TPLUS_D6ODURO_H
#define SATLINK_TPLUS_D6ODURO_H

#include "tplus/T6Base.h"
#include "tplus/TPlusModel.h"

class D6ODURO : public TPlusModel<T6Base, TPLUS_MODEL_D6ODURO> {
public:
    using TPlusModel::TPlusModel;
    ~D6ODURO() override;
};

#endif
