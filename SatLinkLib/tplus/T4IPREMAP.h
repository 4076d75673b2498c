/*
 * T4IPREMAP is a TPlus model over T4PlusBase, built with TPlusModel's inherited constructors,
 * nothing added.
 */
#ifndef SATLINK_TPLUS_T4IPREMAP_H
#define SATLINK_TPLUS_T4IPREMAP_H

#include "tplus/T4PlusBase.h"
#include "tplus/TPlusModel.h"

class T4IPREMAP : public TPlusModel<T4PlusBase, TPLUS_MODEL_T4IPREMAP> {
public:
    using TPlusModel::TPlusModel;
    ~T4IPREMAP() override;
};

#endif
