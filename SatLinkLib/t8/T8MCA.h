#ifndef SATLINK_T8_T8MCA_H
#define SATLINK_T8_T8MCA_H

#include "t8/T8Model.h"

class T8MCA : public T8Model<T8_MODEL_T8MCA> {
public:
    using T8Model::T8Model;
    ~T8MCA() override;
};

#endif
