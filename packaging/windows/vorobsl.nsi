; The Windows installer, made by scripts/windows.sh:
;   makensis -DVERSION=1.6.0.24 -DFILES=DIR -DOUTFILE=SETUP.exe [-DSIGN=COMMAND] vorobsl.nsi
; DIR holds what the zip holds: the programs (vorobsl.exe, vorobsl-window.exe,
; vorobsl-station.exe), README.txt, LICENSE.txt, THIRD-PARTY-NOTICES.txt and
; vorobsl.schema.json. SIGN, when given, is run on the uninstaller and the
; installer with the file's path as its last argument.
;
; For everyone (Program Files, the all-users Start menu, HKLM's list of
; programs; an administrator's rights) or, chosen on its first page or with
; /CurrentUser, for the user alone without them (the user's own programs
; folder, Start menu and list). Installing over an earlier version replaces it
; where it is; installed into another folder, the earlier copy is removed
; first by its own uninstaller (keeping the user's data). An older version
; asks before it replaces a newer one. While one of the programs runs, the
; installer and the uninstaller ask for it to be closed. The uninstaller
; leaves the user's data folder and registry settings unless asked (its
; components page, or /REMOVEDATA on its command line).

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\VoroBSL"
; Per machine when the user may, else per user; /AllUsers and /CurrentUser choose.
!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "VoroBSL"
; An earlier version's folder and mode, so that an upgrade replaces it in place.
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallLocation"

!include MultiUser.nsh
!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include WordFunc.nsh

!define PRODUCT "VoroBSL Firmware Updater"
!define PUBLISHER "Halvern Devices, Inc"
!define MENU "$SMPROGRAMS\VoroBSL"
; What the programs hold while they run (host/running_mark.h).
!define RUNNING_MUTEX "VoroBSL.Running"
; Where the programs keep the log, journal, history and settings files, and
; the window's registry key.
!define DATA_FOLDER "$APPDATA\Halvern\VoroBSL"
!define SETTINGS_KEY "Software\Halvern Devices, Inc\VoroBSL"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"

!ifdef SIGN
  !finalize `${SIGN} "%1"` = 0
  !uninstfinalize `${SIGN} "%1"` = 0
!endif

!define MUI_ICON "../../app/win32/product.ico"
!define MUI_UNICON "../../app/win32/product.ico"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README.txt"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_LICENSE "${FILES}/LICENSE.txt"
; The notices of the free software built into the programs: read, not agreed to.
!define MUI_PAGE_HEADER_TEXT "Third-Party Notices"
!define MUI_PAGE_HEADER_SUBTEXT "Free software built into the programs, and its licences."
!define MUI_LICENSEPAGE_TEXT_TOP "The programs carry these libraries under their licences:"
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!define MUI_LICENSEPAGE_TEXT_BOTTOM " "
!insertmacro MUI_PAGE_LICENSE "${FILES}/THIRD-PARTY-NOTICES.txt"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "VoroBSL"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "Copyright ${PUBLISHER}"

; The installed files, by name: the install copies them, the uninstall deletes them.
!macro ProgramFiles Action
  !insertmacro ${Action} vorobsl.exe
  !insertmacro ${Action} vorobsl-window.exe
  !insertmacro ${Action} vorobsl-station.exe
  !insertmacro ${Action} README.txt
  !insertmacro ${Action} LICENSE.txt
  !insertmacro ${Action} THIRD-PARTY-NOTICES.txt
  !insertmacro ${Action} vorobsl.schema.json
!macroend
!macro CopyFile Name
  File "${FILES}/${Name}"
!macroend
!macro DeleteFile Name
  Delete "$INSTDIR\${Name}"
!macroend

; While a program of ours runs its files cannot be replaced: asks for it to be
; closed until it is (Retry), or ends (Cancel; silently, at once, with status 2).
!macro WaitForClosedPrograms
  ${Do}
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${RUNNING_MUTEX}") p.r0'
    ${If} $0 == 0
      ${Break}
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p r0)'
    ${IfNot} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "A VoroBSL program is running (the window, the station or vorobsl in a console).$\r$\n$\r$\nClose it, then press Retry." /SD IDCANCEL IDRETRY`
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${Loop}
!macroend

Function .onInit
  ; The folder given with /D= (the mode's default folder would replace it).
  StrCpy $R9 $INSTDIR
  !insertmacro MULTIUSER_INIT
  ${If} $R9 != ""
    StrCpy $INSTDIR $R9
  ${EndIf}
  !insertmacro WaitForClosedPrograms
  ; An older installer asks before it takes a newer version's place.
  ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "DisplayVersion"
  ${If} $0 != ""
    ${VersionCompare} $0 "${VERSION}" $1
    ${If} $1 == 1
      ${IfNot} ${Cmd} `MessageBox MB_YESNO|MB_ICONQUESTION "${PRODUCT} $0 is installed, newer than this version (${VERSION}).$\r$\n$\r$\nReplace it with the older version?" /SD IDNO IDYES`
        SetErrorLevel 2
        Quit
      ${EndIf}
    ${EndIf}
  ${EndIf}
FunctionEnd

Section "Install"
  ; Installed into another folder than before: the earlier copy goes first,
  ; through its own uninstaller (run in place, so it can be waited for),
  ; keeping the user's data; else its uninstaller would later remove this
  ; version's Start menu and entry.
  ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} $0 != $INSTDIR
  ${AndIf} ${FileExists} "$0\uninstall.exe"
    DetailPrint "Removing the earlier version from $0"
    ExecWait '"$0\uninstall.exe" /S _?=$0'
    Delete "$0\uninstall.exe"
    RMDir "$0"
  ${EndIf}
  SetOutPath "$INSTDIR"
  !insertmacro ProgramFiles CopyFile
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "${MENU}"
  CreateShortcut "${MENU}\${PRODUCT}.lnk" "$INSTDIR\vorobsl-window.exe"
  CreateShortcut "${MENU}\VoroBSL Production Station.lnk" "$INSTDIR\vorobsl-station.exe"
  CreateShortcut "${MENU}\VoroBSL Readme.lnk" "$INSTDIR\README.txt"
  ; A console in the install folder with vorobsl on its PATH; the system's
  ; PATH stays as it was.
  CreateShortcut "${MENU}\VoroBSL Command Prompt.lnk" "$SYSDIR\cmd.exe" \
    '/k "title VoroBSL Command Prompt & set "PATH=$INSTDIR;%PATH%" & vorobsl --help"'

  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vorobsl-window.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "un.${PRODUCT}"
  SectionIn RO
  Delete "${MENU}\${PRODUCT}.lnk"
  Delete "${MENU}\VoroBSL Production Station.lnk"
  Delete "${MENU}\VoroBSL Readme.lnk"
  Delete "${MENU}\VoroBSL Command Prompt.lnk"
  RMDir "${MENU}"
  !insertmacro ProgramFiles DeleteFile
  Delete "$INSTDIR\uninstall.exe"
  ; Only if empty: whatever else is there is not ours to delete.
  RMDir "$INSTDIR"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd

; The data of the user who runs the uninstaller.
Section /o "un.My log, journal, history and settings" userData
  SetShellVarContext current
  RMDir /r "${DATA_FOLDER}"
  RMDir "$APPDATA\Halvern"
  DeleteRegKey HKCU "${SETTINGS_KEY}"
  DeleteRegKey /ifempty HKCU "Software\Halvern Devices, Inc"
SectionEnd

Function un.onInit
  !insertmacro MULTIUSER_UNINIT
  ; The mode this copy was installed in, whatever else is installed.
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    Call un.MultiUser.InstallMode.CurrentUser
  ${EndIf}
  !insertmacro WaitForClosedPrograms
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/REMOVEDATA" $1
  ${IfNot} ${Errors}
    SectionSetFlags ${userData} ${SF_SELECTED}
  ${EndIf}
FunctionEnd
