; The Windows installer, made by scripts/windows.sh:
;   makensis -DVERSION=1.6.0.24 -DFILES=DIR -DOUTFILE=SETUP.exe [-DSIGN=COMMAND] vorobsl.nsi
; DIR holds what the zip holds: vorobsl.exe, vorobsl-window.exe, README.txt
; and LICENSE.txt. SIGN, when given, is run on the uninstaller and the
; installer with the file's path as its last argument.
;
; Per machine: Program Files, the all-users Start menu and HKLM's list of
; programs. Installing over an earlier version replaces it where it is. The
; uninstaller leaves the user's data folder and registry settings unless asked
; (its components page, or /REMOVEDATA on its command line).

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh

!define PRODUCT "VoroBSL Firmware Updater"
!define PUBLISHER "Halvern Devices, Inc"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\VoroBSL"
!define MENU "$SMPROGRAMS\VoroBSL"
; Where the programs keep the log, journal, history and settings files, and
; the window's registry key.
!define DATA_FOLDER "$APPDATA\Halvern\VoroBSL"
!define SETTINGS_KEY "Software\Halvern Devices, Inc\VoroBSL"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\VoroBSL"
; An earlier version's folder, so that an upgrade replaces it in place.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"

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
  !insertmacro ${Action} README.txt
  !insertmacro ${Action} LICENSE.txt
!macroend
!macro CopyFile Name
  File "${FILES}/${Name}"
!macroend
!macro DeleteFile Name
  Delete "$INSTDIR\${Name}"
!macroend

Function .onInit
  SetShellVarContext all
  ; Program Files and HKLM need an administrator; say so rather than fail halfway.
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "admin"
    MessageBox MB_ICONSTOP "Installing ${PRODUCT} needs an administrator's rights." /SD IDOK
    SetErrorLevel 740
    Quit
  ${EndIf}
FunctionEnd

Section "Install"
  SetOutPath "$INSTDIR"
  !insertmacro ProgramFiles CopyFile
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "${MENU}"
  CreateShortcut "${MENU}\${PRODUCT}.lnk" "$INSTDIR\vorobsl-window.exe"
  CreateShortcut "${MENU}\VoroBSL Readme.lnk" "$INSTDIR\README.txt"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vorobsl-window.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "un.${PRODUCT}"
  SectionIn RO
  Delete "${MENU}\${PRODUCT}.lnk"
  Delete "${MENU}\VoroBSL Readme.lnk"
  RMDir "${MENU}"
  !insertmacro ProgramFiles DeleteFile
  Delete "$INSTDIR\uninstall.exe"
  ; Only if empty: whatever else is there is not ours to delete.
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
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
  SetShellVarContext all
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/REMOVEDATA" $1
  ${IfNot} ${Errors}
    SectionSetFlags ${userData} ${SF_SELECTED}
  ${EndIf}
FunctionEnd
