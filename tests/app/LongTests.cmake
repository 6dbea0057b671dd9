# Read by ctest after the app tests are listed: the tests that run the
# program for minutes on a loaded machine wait on the run's progress, and
# get the time to.
set_tests_properties(FrameLiveHistoryManyChannelsTest.SetsPassedOverLeaveAGapAtTheirPlace PROPERTIES TIMEOUT 600)
