#pragma once
// The conference reports of the catalogue (1000 to 1008).

// Registers every conference report with the catalogue: called once at
// start-up by the program, and by the tests that print them.
void PlixRegisterConferenceReports();
