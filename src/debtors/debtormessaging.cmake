# Debtor management, account history, SMS messages and e-mailed statements:
# headless logic (qm_debtormessaging) and its windows (qm_debtormessaging_ui).
find_package(CURL REQUIRED)
set(_dm ${CMAKE_CURRENT_LIST_DIR})
qm_library(qm_debtormessaging
  SOURCES ${_dm}/debtormessagingschema.h ${_dm}/debtormessagingschema.cpp
          ${_dm}/debtormanagement.h ${_dm}/debtormanagement.cpp
          ${_dm}/accounthistory.h ${_dm}/accounthistory.cpp
          ${_dm}/statementfile.h ${_dm}/statementfile.cpp
          ${_dm}/smsmessaging.h ${_dm}/smsmessaging.cpp
          ${_dm}/emailing.h ${_dm}/emailing.cpp
  LINKS qm_debtors qm_core CURL::libcurl)

qm_library(qm_debtormessaging_ui
  SOURCES ${_dm}/ui/frmdebtormanagement.h ${_dm}/ui/frmdebtormanagement.cpp
          ${_dm}/ui/frmacchistory.h ${_dm}/ui/frmacchistory.cpp
          ${_dm}/ui/frmsms.h ${_dm}/ui/frmsms.cpp
          ${_dm}/ui/frmemailing.h ${_dm}/ui/frmemailing.cpp
  LINKS qm_debtormessaging qm_debtors_ui qm_platform qm_core_ui)
set_target_properties(qm_debtormessaging_ui PROPERTIES AUTOMOC ON)

# The folder's module description (schema, windows, demo rows), gathered by src/app.
target_sources(qm_debtormessaging_ui PRIVATE ${_dm}/ui/module.h ${_dm}/ui/module.cpp)
