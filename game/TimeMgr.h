#pragma once
#include <cstdint>
#include <string_view>

#include "engine/analytics/Analytics.h"
#include "framework/Singleton.h"

// Counts whole minutes of play with the main screen's order strip raised (combine time) and
// lowered (idle time), saves them and reports each completed minute as a "TimeCount" event.
class TimeMgr : public Singleton<TimeMgr> {
public:
    static constexpr std::string_view COMBINETIME = "CombineTime";
    static constexpr std::string_view IDLETIME = "IdleTime";

    int32_t comTime() const { return m_comTime; }
    void SetComTime(int32_t value);
    int32_t idleTime() const { return m_idleTime; }
    void SetIdleTime(int32_t value);

    // Seconds not yet counted as a minute; not saved, so an unfinished minute is lost at exit.
    float combineCountTime = 0;
    float idleCountTime = 0;
    // The properties of the last report, reused for every report.
    engine::Analytics::Properties timeDic;

    // Reads both counters (default 0, held within 0 to the count cap) and writes them back.
    void Init();
    // Once per frame: the mode of the main screen's strip decides which counter runs.
    void Update();
    void CombineTimeCal();
    void IdleTimeCal();

private:
    friend class Singleton<TimeMgr>;
    TimeMgr() = default;

    int32_t m_comTime = 0;
    int32_t m_idleTime = 0;
};
