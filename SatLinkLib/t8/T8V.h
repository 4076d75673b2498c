/*
 * Declares T8V as the T8Model of T8_MODEL_T8V, reusing its constructors.
 */
#ifndef SATLINK_T8_T8V_H
#define SATLINK_T8_T8V_H

#include "t8/T8Model.h"

class T8V : public T8Model<T8_MODEL_T8V> {
public:
    using T8Model::T8Model;
    ~T8V() override;
};

#endif
