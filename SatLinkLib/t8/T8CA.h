/*
 * Declares T8CA as T8Model for T8_MODEL_T8CA, inheriting its constructors.
 */
#ifndef SATLINK_T8_T8CA_H
#define SATLINK_T8_T8CA_H

#include "t8/T8Model.h"

class T8CA : public T8Model<T8_MODEL_T8CA> {
public:
    using T8Model::T8Model;
    ~T8CA() override;
};

#endif
