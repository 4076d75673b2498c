/*
 * Describes a test-only model that copies T8N's parameter declarations and appends eleven more,
 * and defines a T8N subclass that declares its parameters from that description. The description
 * is built once, on the first initAttributes() call, and kept in function statics, so every
 * instance shares it.
 */
#include "TJCamTestModel.h"

#include <vector>

namespace {

const TJModelInfo& camModel()
{
    static const std::vector<TJDeclaration> declarations = [] {
        const TJModelInfo& t8n = kTJModels[TJ_MODEL_T8N];
        // T8N's declarations are copied first, so the appended entries follow them in order.
        std::vector<TJDeclaration> d(t8n.declarations, t8n.declarations + t8n.declarationCount);
        const TJDeclaration extra[] = {
            {SIZE_CA_PROGRAM_LIST, 0x1013}, {SIZE_MINI_PAT_LIST, 0x1013}, {SIZE_FIXED_KEY_LIST, 0x1013},
            {CA_PROGRAM_NUMBER, 0x4417},    {CA_PROGRAM_STATUS, 0x2613},  {PROGRAM_NUMBER, 0x4417},
            {PMT_PID, 0x4417},              {CAM_WATCHDOG_INTERVAL, 0x4017}, {FIXED_KEY_PID, 0x4417},
            {FIXED_KEY_SIGN, 0x4617},       {FIXED_KEY, 0x440F},
        };
        d.insert(d.end(), std::begin(extra), std::end(extra));
        return d;
    }();
    // The model points into the static vector, which is why both are statics: the pointer stays
    // valid for as long as the program runs.
    static const TJModelInfo model = {"T8N with CAM", 29, 144, declarations.data(), declarations.size(), nullptr};
    return model;
}

}  // namespace

TJCamTestModel::TJCamTestModel(const unsigned char* packet) : T8N()
{
    constructFromPacket(packet);
}

// Replaces T8N's declarations with the extended table.
void TJCamTestModel::initAttributes() { declareParameters(camModel()); }
