/*
 * Declares T8 as T8Model for T8_MODEL_T8, inheriting its constructors.
 */
#ifndef SATLINK_T8_T8_H
#define SATLINK_T8_T8_H

#include "t8/T8Model.h"

class T8 : public T8Model<T8_MODEL_T8> {
public:
    using T8Model::T8Model;
    ~T8() override;
};

#endif
