/*
 * T4CA is a TPlus model over T4PlusBase, built with TPlusModel's inherited constructors.
 */
#ifndef SATLINK_TPLUS_T4CA_H
#define SATLINK_TPLUS_T4CA_H

#include "tplus/T4PlusBase.h"
#include "tplus/TPlusModel.h"

class T4CA : public TPlusModel<T4PlusBase, TPLUS_MODEL_T4CA> {
public:
    using TPlusModel::TPlusModel;
    ~T4CA() override;
};

#endif
