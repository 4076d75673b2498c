/*
 * T8VS2: the T8 model of T8_MODEL_T8VS2, using T8Model's constructors.
 */
#ifndef SATLINK_T8_T8VS2_H
#define SATLINK_T8_T8VS2_H

#include "t8/T8Model.h"

class T8VS2 : public T8Model<T8_MODEL_T8VS2> {
public:
    using T8Model::T8Model;
    ~T8VS2() override;
};

#endif
