/*
 * T4FK is a TPlus model over T4PlusBase, built with TPlusModel's inherited constructors.
 */
#ifndef SATLINK_TPLUS_T4FK_H
#define SATLINK_TPLUS_T4FK_H

#include "tplus/T4PlusBase.h"
#include "tplus/TPlusModel.h"

class T4FK : public TPlusModel<T4PlusBase, TPLUS_MODEL_T4FK> {
public:
    using TPlusModel::TPlusModel;
    ~T4FK() override;
};

#endif
