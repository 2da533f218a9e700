/*
 * Turns a machine level's JSON layout into a MachineSetup, failing on the field at fault. The
 * machine and both lists go through one pose reader, and readMachineSetup then checks the rules
 * that span fields. machineSetupOf runs the same checks on a level's stored JSON.
 */
#include "scenes/machine_mission_content.h"

#include <string>

namespace hh {

namespace {

GroundPose readGroundPose(const JsonField& j) {
    if (!j.json().is_object()) j.fail("should be an object with \"position\" and \"yaw\"");
    GroundPose p;
    p.position = j.vec3("position", PointForm::XZOrXYZ, Vec3(-5000.0f, -100.0f, -5000.0f), Vec3(5000.0f, 500.0f, 5000.0f));
    // Yaw may be left out, which means 0.
    p.yaw = static_cast<float>(j.numberOr("yaw", 0.0, -360.0, 360.0));
    return p;
}

std::vector<GroundPose> readPoses(const JsonField& setup, const std::string& key) {
    std::vector<GroundPose> out;
    const JsonField list = setup.field(key);
    if (!list.json().is_array()) list.fail("should be a list");
    for (const JsonField& item : list.items()) out.push_back(readGroundPose(item));
    // Counted after the entries are read, so a bad entry is reported before a wrong count; 4
    // entries pass, 0 or 5 fail.
    if (out.empty() || out.size() > static_cast<size_t>(kMaxMachineLoads))
        list.fail("should hold 1 to " + std::to_string(kMaxMachineLoads) + " entries");
    return out;
}

} // namespace

MachineSetup readMachineSetup(const JsonField& setup) {
    if (!setup.json().is_object()) setup.fail("should be an object");
    MachineSetup m;
    m.machine = readGroundPose(setup.field("machine"));
    m.loads = readPoses(setup, "loads");
    m.markers = readPoses(setup, "markers");
    if (m.markers.size() != m.loads.size())
        setup.field("markers").fail("should hold one marker for each load (" + std::to_string(m.loads.size()) + ")");
    // Refuses unknown keys, so that a stray "load" beside "loads" is reported instead of silently
    // ignored.
    for (const auto& [key, value] : setup.json().items())
        if (key != "machine" && key != "loads" && key != "markers")
            setup.field(key).fail("is not part of a machine's layout (machine, loads, markers)");
    return m;
}

MachineSetup machineSetupOf(const LevelEntry& level) {
    // The path string only labels errors.
    return readMachineSetup(JsonField(level.missionSetup, "levels.json", "levels['" + level.name + "'].missionSetup"));
}

} // namespace hh
