/*
 * D4IROVI is a TPlus model over T4PlusBase, built with TPlusModel's inherited constructors.
 */
#ifndef SATLINK_TPLUS_D4IROVI_H
#define SATLINK_TPLUS_D4IROVI_H

#include "tplus/T4PlusBase.h"
#include "tplus/TPlusModel.h"

class D4IROVI : public TPlusModel<T4PlusBase, TPLUS_MODEL_D4IROVI> {
public:
    using TPlusModel::TPlusModel;
    ~D4IROVI() override;
};

#endif
