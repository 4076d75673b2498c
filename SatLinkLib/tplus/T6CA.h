/*
 * The T6CA model: TPlusModel over T6Base with TPLUS_MODEL_T6CA, constructors inherited.
 */
#ifndef SATLINK_TPLUS_T6CA_H
#define SATLINK_TPLUS_T6CA_H

#include "tplus/T6Base.h"
#include "tplus/TPlusModel.h"

class T6CA : public TPlusModel<T6Base, TPLUS_MODEL_T6CA> {
public:
    using TPlusModel::TPlusModel;
    ~T6CA() override;
};

#endif
