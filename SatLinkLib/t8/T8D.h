#ifndef SATLINK_T8_T8D_H
#define SATLINK_T8_T8D_H

#include "t8/T8Model.h"

class T8D : public T8Model<T8_MODEL_T8D> {
public:
    using T8Model::T8Model;
    ~T8D() override;
};

#endif
