@echo off
rem Registers the TQ38V1 kernel plug-in with the service control and starts it.
rem Feldrun copies TQ38V1.sys into the driver folder before it runs this file.
setlocal
set SC=sc.exe
rem A 32-bit command processor on 64-bit Windows reaches the 64-bit service
rem control through SysNative; the 32-bit one cannot start a kernel driver.
if exist "%SystemRoot%\Sysnative\sc.exe" set SC="%SystemRoot%\Sysnative\sc.exe"
%SC% query TQ38V1 >nul 2>&1
if errorlevel 1 %SC% create TQ38V1 type= kernel start= demand binPath= "%SystemRoot%\System32\drivers\TQ38V1.sys"
if errorlevel 1 exit /b 1
%SC% query TQ38V1 | find "RUNNING" >nul
if not errorlevel 1 exit /b 0
%SC% start TQ38V1
if errorlevel 1 exit /b 1
exit /b 0
