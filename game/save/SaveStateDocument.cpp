/*
 * Writes a state body through its one shared description, straight into an open writer or by way
 * of a temporary tree.
 */
#include "game/save/SaveStateDocument.h"

namespace OV::Game::Save {

void SerializeSaveState(const SaveState& record, DocumentWriter& state) {
    DescribeStateBody(state, const_cast<SaveState&>(record).body);  // the writer only reads
}

void SerializeSaveState(const SaveState& record, Json& state) {
    JsonTree tree;
    JsonTreeBuilder builder(tree);
    DocumentWriter writer(builder);
    builder.BeginObject();
    SerializeSaveState(record, writer);
    builder.End();
    Json written = TreeToJson(tree, 0);
    // Keys already in state are overwritten; its other members stay.
    for (auto& [key, value] : written.items()) state[key] = std::move(value);
}

}  // namespace OV::Game::Save
