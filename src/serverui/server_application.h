#pragma once
// The QorvexServer program's Qt part: the application, the storage question, the window and its
// event loop until the window closes for good. Termination signals end the program as the end
// of the session does.
namespace qorvex {

int RunQorvexServer(int argc, char** argv);

}  // namespace qorvex
