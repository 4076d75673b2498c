/*
 * D4OZADE is a TPlus model over T4PlusBase, built with TPlusModel's inherited constructors.
 */
#ifndef SATLINK_TPLUS_D4OZADE_H
#define SATLINK_TPLUS_D4OZADE_H

#include "tplus/T4PlusBase.h"
#include "tplus/TPlusModel.h"

class D4OZADE : public TPlusModel<T4PlusBase, TPLUS_MODEL_D4OZADE> {
public:
    using TPlusModel::TPlusModel;
    ~D4OZADE() override;
};

#endif
