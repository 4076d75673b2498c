/*
 * T8VCA: the T8 model of T8_MODEL_T8VCA, using T8Model's constructors.
 */
#ifndef SATLINK_T8_T8VCA_H
#define SATLINK_T8_T8VCA_H

#include "t8/T8Model.h"

class T8VCA : public T8Model<T8_MODEL_T8VCA> {
public:
    using T8Model::T8Model;
    ~T8VCA() override;
};

#endif
