#ifndef SATLINK_T8_T8E_H
#define SATLINK_T8_T8E_H

#include "t8/T8Model.h"

class T8E : public T8Model<T8_MODEL_T8E> {
public:
    using T8Model::T8Model;
    ~T8E() override;
};

#endif
