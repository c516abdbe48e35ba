#pragma once
// Runs independent jobs on worker threads. Each worker pulls the next job index from a shared
// counter, so the split between workers varies from run to run; callers store each job's
// result by its index, which makes what they report independent of the number of workers.
#include <cstddef>
#include <functional>

// Calls work(i) once for every i in [0, count) on `workers` threads (at least one; 0 means
// one per core). progress(done) is called on the calling thread as jobs finish, last with
// done == count. The first exception thrown by a job stops the jobs not yet started and is
// rethrown here once every worker has stopped.
void RunParallel(size_t count, int workers, const std::function<void(size_t)>& work,
                 const std::function<void(size_t)>& progress = nullptr);

// The number of workers "use every core" means on this machine.
int CoreCount();
