#pragma once

#include "coverage/CultivationManager.h"
#include "ui/MainBar.h"

namespace tarvisk {

// The coverage record as the main bar sees it: the bar stays apart from the coverage model.
class CultivationRecordLink : public MainBar::ICultivationRecord {
public:
    // `manager` must outlive the link.
    explicit CultivationRecordLink(CultivationManager& manager) : manager(manager) {}

    bool GetCultivationStatus() const override { return manager.GetCultivationStatus(); }
    double GetCultivatedArea() const override { return manager.GetCultivatedArea(); }
    float GetWorkEfficacy() const override { return manager.GetWorkEfficiency(); }
    void StartCultivation() override { manager.StartCultivation(); }
    void StopCultivation() override { manager.StopCultivation(); }
    void RemoveTotalCultivation() override { manager.RemoveTotalCultivation(); }

private:
    CultivationManager& manager;
};

}  // namespace tarvisk
