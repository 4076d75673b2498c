/*
 * The T8R receiver: T8Model for its table row, inheriting its constructors.
 */
#ifndef SATLINK_T8_T8R_H
#define SATLINK_T8_T8R_H

#include "t8/T8Model.h"

class T8R : public T8Model<T8_MODEL_T8R> {
public:
    using T8Model::T8Model;
    ~T8R() override;
};

#endif
