/*
 * D4OZEZEVI is a TPlus model over T4PlusBase, built with TPlusModel's inherited constructors,
 * nothing added.
 */
#ifndef SATLINK_TPLUS_D4OZEZEVI_H
#define SATLINK_TPLUS_D4OZEZEVI_H

#include "tplus/T4PlusBase.h"
#include "tplus/TPlusModel.h"

class D4OZEZEVI : public TPlusModel<T4PlusBase, TPLUS_MODEL_D4OZEZEVI> {
public:
    using TPlusModel::TPlusModel;
    ~D4OZEZEVI() override;
};

#endif
