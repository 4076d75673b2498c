#ifndef SATLINK_T8_T8M_H
#define SATLINK_T8_T8M_H

#include "t8/T8Model.h"

class T8M : public T8Model<T8_MODEL_T8M> {
public:
    using T8Model::T8Model;
    ~T8M() override;
};

#endif
