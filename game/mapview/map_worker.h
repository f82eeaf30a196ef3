// The map worker thread. The map window starts it once; it sleeps on MapPickRequestEvent, and each time the
// frame signals it (frame step 10) it renders the frame's "MAP" scene, with the picking passes when a
// snapshot is due, and reports on MapPickDoneEvent, which the frame waits for (step 12).
//
// Every device call runs on the main thread: the worker hands the render itself to the main thread's job
// queue (render/main_thread_jobs.h), and the frame runs that queue while it waits. The worker keeps what
// needs no device: the wake-up, the choice of the picking passes and the snapshot state (3 to 4).
#pragma once

#include <thread>

// Creates both events and starts the worker on its own thread. A second call keeps the running worker.
void StartMapPickWorker();
// The thread's body: one MapPickWorkerStep (map_screen.h) per request, for as long as waiting for the
// request succeeds (until StopMapPickWorker closes the event).
void MapPickWorkerProc();
// MapPickRequestEvent is set (nothing while no worker runs): the map frame's step 10.
void SignalMapPickWorker();
// Blocks until the worker has reported on MapPickDoneEvent, running the main thread's jobs meanwhile (the
// worker's render among them). A fault raised by the worker's step is raised again here. Returns at once
// when nothing was signalled. The map frame's step 12.
void WaitForMapPickWorker();
// The worker finishes a signalled step, its request event is closed and the thread joined; signals and
// waits do nothing again. The game keeps its worker to the end of the process; tests stop it.
void StopMapPickWorker();
bool MapPickWorkerRunning();
// The worker thread's id (a default id while none runs).
std::thread::id MapPickWorkerThread();
