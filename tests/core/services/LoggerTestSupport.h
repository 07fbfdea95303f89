#pragma once

// The job that the logger tests log for.

#include "core/services/TaskDescription.h"

inline TaskDescription Job() {
    TaskDescription job;
    job.module = "TaskModule";
    job.ticket = "AB12C";
    job.flow = "Flow 1";
    job.element = "Mover 1";
    job.folder = "/jobs/in";
    job.file = "_AB12C_a.pdf";
    return job;
}
