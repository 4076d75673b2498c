/*
 * T4PLUS is a TPlus model over T4PlusBase, built with TPlusModel's inherited constructors.
 */
#ifndef SATLINK_TPLUS_T4PLUS_H
#define SATLINK_TPLUS_T4PLUS_H

#include "tplus/T4PlusBase.h"
#include "tplus/TPlusModel.h"

class T4PLUS : public TPlusModel<T4PlusBase, TPLUS_MODEL_T4PLUS> {
public:
    using TPlusModel::TPlusModel;
    ~T4PLUS() override;
};

#endif
