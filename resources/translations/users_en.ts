<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>NLogin</name>
    <message>
        <source>账号：</source>
        <translation>Account:</translation>
    </message>
    <message>
        <source>添加用户</source>
        <translation>Add User</translation>
    </message>
    <message>
        <source>密码：</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>连接类型：</source>
        <translation>Connect:</translation>
    </message>
    <message>
        <source>适用设备：</source>
        <translation>Equipment:</translation>
    </message>
    <message>
        <source>登录</source>
        <translation>Login</translation>
    </message>
    <message>
        <source>纯音听力计</source>
        <translation>Pure Tone Audiometer</translation>
    </message>
    <message>
        <source>OAE耳声发射</source>
        <translation>OAE screener</translation>
    </message>
    <message>
        <source>请点击右侧[+]新增账号</source>
        <translation>Please click [+] to add an account</translation>
    </message>
    <message>
        <source>请添加用户</source>
        <translation>Please Add User</translation>
    </message>
    <message>
        <source>管理员密码错误</source>
        <translation>Administrator password error</translation>
    </message>
    <message>
        <source>数据库执行失败</source>
        <translation>Database execution failed</translation>
    </message>
    <message>
        <source>用户名不存在</source>
        <translation>User Name does not exist</translation>
    </message>
    <message>
        <source>密码错误</source>
        <translation>Password Incorrect</translation>
    </message>
    <message>
        <source>没有可用的设备类型，请联系管理员在系统设置中启用设备类型</source>
        <translation>No device type is offered; ask the administrator to enable one in the system settings</translation>
    </message>
    <message>
        <source>添加用户页面由用户与电子签名模块提供，尚未接入。</source>
        <translation>The add user page is supplied by the users and signatures module and is not connected yet.</translation>
    </message>
</context>
</TS>
