# Form1 of the browser page as a user meets it, in Chromium and WebKitGTK (Selenium) and Firefox ESR
# (Puppeteer over WebDriver BiDi): one test for each group of cases. Included by this folder's CMakeLists.txt,
# which sets what these tests need: `python` (Debian's, which has Selenium), `webPage` (build/web)
# with the fixture `web_page` that builds it, and `npmFolder` with the fixture `firefox_packages`
# that installs Puppeteer there.

set(form1Groups
  Form1AsDesigned EndingTheProgram EnterKey ChoosingTheFile Questions NamesThatAreNoChosenFile
  FileChangedAfterItWasChosen ProgressWindow ReloadInTheMiddleOfASort JapaneseBrowser EnglishBrowser
  AccessibilityTree InstallsAsAnApp WorksOffline NamesAsSaved ServedSafely OfflineCopyServedSafely Everyone
  NetworkThatHangs OfflineCopyIsOneBuild BuildWithAFileMissing
)
foreach(group IN LISTS form1Groups)
  add_test(NAME "form1_chromium.${group}" COMMAND "${python}" -m unittest -v "form1_test.${group}"
           WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
  # Each case starts a browser of its own, whose renderer and worker take a processor each.
  set_tests_properties("form1_chromium.${group}" PROPERTIES FIXTURES_REQUIRED web_page TIMEOUT 600 PROCESSORS 2
                       ENVIRONMENT "SORT_SOURCES_WEB_PAGE=${webPage}")
endforeach()

add_test(NAME form1_firefox COMMAND node --test form1_firefox_test.mjs WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
set_tests_properties(form1_firefox PROPERTIES FIXTURES_REQUIRED "web_page;firefox_packages" TIMEOUT 600 PROCESSORS 2
                     ENVIRONMENT "SORT_SOURCES_WEB_PAGE=${webPage};SORT_SOURCES_NODE_MODULES=${npmFolder}/node_modules")

# The same cases in WebKitGTK at its default settings, each on an Xvfb of its own: all but those of
# what only Chromium has (its accessibility tree, its reading of the app's manifest, a browser
# language set per profile) or only a browser with storage for the page keeps (a reload's leftovers).
set(form1WebKitGroups
  Form1AsDesigned EndingTheProgram EnterKey ChoosingTheFile Questions NamesThatAreNoChosenFile
  FileChangedAfterItWasChosen ProgressWindow WorksOffline NamesAsSaved ServedSafely OfflineCopyServedSafely
  FileTooLargeForMemory NetworkThatHangs OfflineCopyIsOneBuild BuildWithAFileMissing
)
foreach(group IN LISTS form1WebKitGroups)
  add_test(NAME "form1_webkitgtk.${group}" COMMAND "${python}" -m unittest -v "form1_test.${group}"
           WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
  set_tests_properties("form1_webkitgtk.${group}" PROPERTIES FIXTURES_REQUIRED web_page TIMEOUT 600 PROCESSORS 2
                       ENVIRONMENT "SORT_SOURCES_WEB_PAGE=${webPage};SORT_SOURCES_BROWSER=webkitgtk")
endforeach()
