/*
 * T8VS2CA: the T8 model of T8_MODEL_T8VS2CA, using T8Model's constructors.
 */
#ifndef SATLINK_T8_T8VS2CA_H
#define SATLINK_T8_T8VS2CA_H

#include "t8/T8Model.h"

class T8VS2CA : public T8Model<T8_MODEL_T8VS2CA> {
public:
    using T8Model::T8Model;
    ~T8VS2CA() override;
};

#endif
