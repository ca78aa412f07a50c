; Korvana-Setup.exe: installs the program for the current user, without
; administrator rights, into %LOCALAPPDATA%\Programs\Korvana, or, when chosen
; on its second page (or with /ALLUSERS), for all users into Program Files;
; only that choice asks for administrator rights (the installer starts itself
; once more with them). A Start-menu entry and an uninstall entry go with it
; (the user's or the machine's). The owner's data live apart, for each user
; in %LOCALAPPDATA%\Korvana: a newer version installed over an older one
; leaves them alone, and the uninstaller removes them only when asked to
; (default No, and never when silent).
;
; makensis -DVERSION=1.0 -DFILE_VERSION=1.0.0.0 -DFILES=<files.nsh> -DICON=<korvana.ico>
;          -DOUTFILE=<Korvana-Setup.exe> korvana.nsi
; files.nsh names what is installed (install_files, remove_files): only that
; is removed again, whatever else lies in the folder.
;
; Korvana-Setup.exe [/S] [/ALLUSERS] [/D=<folder>]

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include "MUI2.nsh"
!include "nsDialogs.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "${FILES}"

!define PRODUCT "Korvana - Verwaltung"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Korvana"
; The user's own data folder: $LOCALAPPDATA is the user's only while the
; shell context is "current".
!define DATA_FOLDER "$LOCALAPPDATA\Korvana"
!define USER_FOLDER "$LOCALAPPDATA\Programs\Korvana"
!define MACHINE_FOLDER "$PROGRAMFILES64\Korvana"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Korvana"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"
VIProductVersion "${FILE_VERSION}"
VIAddVersionKey /LANG=1031 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1031 "FileDescription" "${PRODUCT} - Installation"
VIAddVersionKey /LANG=1031 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "CompanyName" "Korvana"
VIAddVersionKey /LANG=1031 "LegalCopyright" "Korvana"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\korvana.exe"
!define MUI_FINISHPAGE_RUN_TEXT "${PRODUCT} jetzt starten"

!insertmacro MUI_PAGE_WELCOME
Page custom mode_page mode_page_leave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_PAGE_CUSTOMFUNCTION_SHOW finish_page_show
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "German"

Var all_users ; 1: for all users (the machine's folders and registry)
Var elevated ; 1: started with /ALLUSERS, the choice is made
Var restarted ; 1: started by itself for the rights (/ELEVATED), not again
Var choice_user
Var choice_all

; is_admin: $0 is "Admin" when this process has administrator rights.
!macro is_admin
  UserInfo::GetAccountType
  Pop $0
!macroend

; for_all_users: with administrator rights the machine's folders, the
; machine's registry and Program Files; without them the installer starts
; itself once more with them (Windows asks) and this one ends. $all_users
; stays 0 when the rights were not given.
Function for_all_users
  !insertmacro is_admin
  ${If} $0 != "Admin"
    ${If} $restarted != 1
      ClearErrors
      ${If} ${Silent}
        ExecShell "runas" "$EXEPATH" "/ALLUSERS /ELEVATED /S"
      ${Else}
        ExecShell "runas" "$EXEPATH" "/ALLUSERS /ELEVATED"
      ${EndIf}
      ${IfNot} ${Errors}
        Quit
      ${EndIf}
    ${EndIf}
    MessageBox MB_OK|MB_ICONEXCLAMATION \
      "Ohne Administratorrechte kann ${PRODUCT} nur für Sie allein installiert werden." /SD IDOK
    Return
  ${EndIf}
  ${If} $INSTDIR == "${USER_FOLDER}"
    ReadRegStr $INSTDIR HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $INSTDIR == ""
      StrCpy $INSTDIR "${MACHINE_FOLDER}"
    ${EndIf}
  ${EndIf}
  SetShellVarContext all
  StrCpy $all_users 1
FunctionEnd

; for_this_user: back to the user's folders and registry.
Function for_this_user
  ${If} $all_users == 1
    SetShellVarContext current
    StrCpy $all_users 0
    ReadRegStr $INSTDIR HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $INSTDIR == ""
      StrCpy $INSTDIR "${USER_FOLDER}"
    ${EndIf}
  ${EndIf}
FunctionEnd

Function .onInit
  StrCpy $all_users 0
  StrCpy $elevated 0
  StrCpy $restarted 0
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/ELEVATED" $R1
  ${IfNot} ${Errors}
    StrCpy $restarted 1
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/ALLUSERS" $R1
  ${IfNot} ${Errors}
    StrCpy $elevated 1
    Call for_all_users
    ${If} $all_users != 1
      Abort
    ${EndIf}
  ${EndIf}
FunctionEnd

; The page "Installationsart": for me (the default) or for all users.
Function mode_page
  ${If} $elevated == 1
    Abort
  ${EndIf}
  !insertmacro MUI_HEADER_TEXT "Installationsart" "Für wen soll ${PRODUCT} installiert werden?"
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateRadioButton} 0 0 100% 12u "&Nur für mich (empfohlen, ohne Administratorrechte)"
  Pop $choice_user
  ${NSD_CreateLabel} 12u 14u -12u 20u "In Ihren Benutzerordner: ${USER_FOLDER}"
  Pop $0
  ${NSD_CreateRadioButton} 0 44u 100% 12u "&Für alle Benutzer dieses Computers (mit Administratorrechten)"
  Pop $choice_all
  ${NSD_CreateLabel} 12u 58u -12u 20u "In den Ordner Programme: ${MACHINE_FOLDER}. Windows fragt nach den Administratorrechten."
  Pop $0
  ${NSD_CreateLabel} 0 92u 100% 30u "Ihre Einstellungen, Arbeitskopien und Sicherungen liegen in beiden Fällen für jeden Benutzer in seinem eigenen Ordner %LOCALAPPDATA%\Korvana."
  Pop $0
  ${If} $all_users == 1
    ${NSD_Check} $choice_all
    ${NSD_SetFocus} $choice_all
  ${Else}
    ${NSD_Check} $choice_user
    ${NSD_SetFocus} $choice_user
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function mode_page_leave
  ${NSD_GetState} $choice_all $0
  ${If} $0 == ${BST_CHECKED}
    Call for_all_users
    ${If} $all_users != 1
      Abort
    ${EndIf}
  ${Else}
    Call for_this_user
  ${EndIf}
FunctionEnd

; Installed for all users the installer runs as the administrator, who may
; not be the one who will use the program: it does not start it then.
Function finish_page_show
  ${If} $all_users == 1
    ${NSD_Uncheck} $mui.FinishPage.Run
    ShowWindow $mui.FinishPage.Run ${SW_HIDE}
  ${EndIf}
FunctionEnd

Section "Programm"
  SetOutPath "$INSTDIR"
  ; The files of an older version go first: a file it had and this one has
  ; not would stay behind. The owner's data are not in this folder.
  !insertmacro remove_files
  !insertmacro install_files
  WriteUninstaller "$INSTDIR\Deinstallieren.exe"
  ; $SMPROGRAMS and SHCTX are the user's or, for all users, the machine's.
  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\korvana.exe" "" "$INSTDIR\korvana.exe" 0
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "Korvana"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\korvana.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Deinstallieren.exe"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Deinstallieren.exe" /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; The uninstaller of an installation for all users (the machine's uninstall
; entry names its folder) needs administrator rights: without them it starts
; itself once more with them.
Function un.onInit
  ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $1 != ""
  ${AndIf} $1 == $INSTDIR
    !insertmacro is_admin
    ${If} $0 != "Admin"
      ${GetParameters} $R0
      ClearErrors
      ${GetOptions} $R0 "/ELEVATED" $R1
      ${If} ${Errors}
        ClearErrors
        ${If} ${Silent}
          ExecShell "runas" "$INSTDIR\Deinstallieren.exe" "/ELEVATED /S"
        ${Else}
          ExecShell "runas" "$INSTDIR\Deinstallieren.exe" "/ELEVATED"
        ${EndIf}
      ${Else}
        SetErrors
      ${EndIf}
      ${If} ${Errors}
        MessageBox MB_OK|MB_ICONEXCLAMATION \
          "${PRODUCT} ist für alle Benutzer installiert; nur mit Administratorrechten kann es entfernt werden." \
          /SD IDOK
      ${EndIf}
      Quit
    ${EndIf}
    SetShellVarContext all
  ${EndIf}
FunctionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  !insertmacro remove_files
  Delete "$INSTDIR\Deinstallieren.exe"
  RMDir "$INSTDIR"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  ; The data are the user's own, whichever way the program was installed.
  SetShellVarContext current
  MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 \
    "Sollen auch Ihre Einstellungen, Arbeitskopien, Sicherungen und der Demo-Shop in$\r$\n${DATA_FOLDER}$\r$\ngelöscht werden?$\r$\n$\r$\nEin Shop in einem anderen Ordner bleibt in jedem Fall erhalten." \
    /SD IDNO IDNO keep_data
  RMDir /r "${DATA_FOLDER}"
  keep_data:
SectionEnd
