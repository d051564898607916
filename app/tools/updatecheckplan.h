#pragma once

// What one start of the update and news check asks for, from the settings
// CheckUpdPeriod (3: never by itself) and CheckInfo (0: no news) and whether
// the user asked for the check.
struct TUpdateCheckPlan
{
    bool Run = false;           // restart the updater at all
    bool CheckVersion = false;
    bool CheckNews = false;
};

inline TUpdateCheckPlan PlanUpdateCheck(int checkUpdPeriod, int checkInfo, bool userCheck)
{
    TUpdateCheckPlan plan;
    if (checkUpdPeriod == 3 && checkInfo == 0 && !userCheck)
        return plan;
    plan.Run = true;
    plan.CheckVersion = checkUpdPeriod != 3 || userCheck;
    plan.CheckNews = checkInfo != 0;
    return plan;
}
