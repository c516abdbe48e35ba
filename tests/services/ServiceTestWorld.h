/*
 * Gives service tests a world where the wall clock and the event recorder both read nowMs, and
 * lets them fetch what one SDK recorded.
 */
#pragma once
// A world whose analytics SDKs record into an in-memory event log at a fixed time.
#include <memory>
#include <string>
#include <vector>

#include "platform/ServiceBackends.h"
#include "platform/World.h"
#include "platform/analytics/EventRecorder.h"

struct ServiceTestWorld {
    eng::World world;
    std::shared_ptr<eng::EventLog> log = eng::EventLog::OpenInMemory();
    long long nowMs = 1'700'000'000'000;

    ServiceTestWorld() {
        // Both clocks hold this object's address, so it must stay where it was created.
        eng::Services().wallClockMs = [this] { return nowMs; };
        eng::Services().recorder = std::make_shared<eng::EventRecorder>(log, [this] { return nowMs; });
    }
    std::vector<eng::RecordedEvent> Events(const std::string& sdk) const {
        // Flushes first, so that events still held by the recorder reach the log.
        eng::Services().recorder->Flush();
        std::vector<eng::RecordedEvent> out;
        for (auto& e : log->All())
            if (e.sdk == sdk) out.push_back(e);
        return out;
    }
};
