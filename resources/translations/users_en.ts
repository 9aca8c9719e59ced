<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>QObject</name>
    <message>
        <source>无法计算管理员密码的散列值。</source>
        <translation>The administrator password could not be hashed.</translation>
    </message>
</context>
<context>
    <name>NLogin</name>
    <message>
        <source>数据库升级失败，请关闭软件后重新打开。</source>
        <translation>The database upgrade failed. Please close the software and open it again.</translation>
    </message>
    <message>
        <source>管理员验证</source>
        <translation>Administrator Verification</translation>
    </message>
    <message>
        <source>添加账号</source>
        <translation>Add Account</translation>
    </message>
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
</context>
<context>
    <name>NAdminPasswordPage</name>
    <message>
        <source>添加账号需要管理员密码：</source>
        <translation>Adding an account needs the administrator password:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>管理员密码错误</source>
        <translation>Administrator password incorrect</translation>
    </message>
</context>
<context>
    <name>NAddUserPage</name>
    <message>
        <source>用户名：</source>
        <translation>User Name:</translation>
    </message>
    <message>
        <source>*</source>
        <translation>*</translation>
    </message>
    <message>
        <source>登录密码：</source>
        <translation>Login PW:</translation>
    </message>
    <message>
        <source>密码确认：</source>
        <translation>Confirm PW:</translation>
    </message>
    <message>
        <source>医师姓名：</source>
        <translation>Physician:</translation>
    </message>
    <message>
        <source>电子签名：</source>
        <translation>E-signature:</translation>
    </message>
    <message>
        <source>选择图片</source>
        <translation>Select Image</translation>
    </message>
    <message>
        <source>设计签名</source>
        <translation>Design</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>用户名不能为空</source>
        <translation>User Name cannot be empty</translation>
    </message>
    <message>
        <source>admin不能作为用户名</source>
        <translation>Admin cannot be used as a user name</translation>
    </message>
    <message>
        <source>用户名已存在</source>
        <translation>User Name already exist</translation>
    </message>
    <message>
        <source>密码确认输入有误</source>
        <translation>Confirm Password input Error</translation>
    </message>
    <message>
        <source>医师姓名不能为空</source>
        <translation>Physician Name cannot be empty</translation>
    </message>
    <message>
        <source>添加成功</source>
        <translation>Successfully added</translation>
    </message>
    <message>
        <source>签名未能保存，账号未添加：%1</source>
        <translation>The signature could not be saved; the account was not added: %1</translation>
    </message>
    <message>
        <source>账号已添加，但签名未能保存：%1</source>
        <translation>The account was added, but its signature could not be saved: %1</translation>
    </message>
</context>
<context>
    <name>NModifyPassword</name>
    <message>
        <source>用户名：</source>
        <translation>User Name:</translation>
    </message>
    <message>
        <source>原密码：</source>
        <translation>Old PW:</translation>
    </message>
    <message>
        <source>新密码：</source>
        <translation>New Password:</translation>
    </message>
    <message>
        <source>密码确认：</source>
        <translation>Verify Password:</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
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
        <source>原密码错误</source>
        <translation>old password incorrect</translation>
    </message>
    <message>
        <source>密码确认输入有误</source>
        <translation>Confirm Password input Error</translation>
    </message>
    <message>
        <source>原密码与新密码相同</source>
        <translation>old and new password are the same</translation>
    </message>
    <message>
        <source>修改密码失败</source>
        <translation>Change Password Failed</translation>
    </message>
    <message>
        <source>修改成功</source>
        <translation>Modify successfully</translation>
    </message>
    <message>
        <source>管理员重置，无需原密码</source>
        <translation>Reset by the administrator: no old password needed</translation>
    </message>
</context>
<context>
    <name>NSwitchUserPage</name>
    <message>
        <source>用户名：</source>
        <translation>User Name:</translation>
    </message>
    <message>
        <source>密码：</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
    <message>
        <source>切换</source>
        <translation>Switch</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>请选择用户</source>
        <translation>Please select a user</translation>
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
</context>
<context>
    <name>NModifyESign</name>
    <message>
        <source>用户名：</source>
        <translation>User Name:</translation>
    </message>
    <message>
        <source>医师姓名：</source>
        <translation>Physician:</translation>
    </message>
    <message>
        <source>电子签名：</source>
        <translation>E-signature:</translation>
    </message>
    <message>
        <source>选择图片</source>
        <translation>Select Image</translation>
    </message>
    <message>
        <source>设计签名</source>
        <translation>Design</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>签名未能保存：%1</source>
        <translation>The signature could not be saved: %1</translation>
    </message>
</context>
<context>
    <name>NESignDesign</name>
    <message>
        <source>画笔</source>
        <translation>Paintbrush</translation>
    </message>
    <message>
        <source>橡皮</source>
        <translation>Eraser</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clean</translation>
    </message>
    <message>
        <source>长按签名可移动，滑动滚轮可缩放。</source>
        <translation>Long press signature to move, slide roller to scale.</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>SignatureBox</name>
    <message>
        <source>Select an image</source>
        <translation>Select an image</translation>
    </message>
    <message>
        <source>Image Files (*.bmp *.jpg *jpeg *.png)</source>
        <translation>Image Files (*.bmp *.jpg *jpeg *.png)</translation>
    </message>
    <message>
        <source>设计签名</source>
        <translation>Design</translation>
    </message>
    <message>
        <source>编辑签名</source>
        <translation>Edit Signature</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
</context>
<context>
    <name>SignatureFile</name>
    <message>
        <source>用户名不能超过50个字符</source>
        <translation>User Name cannot be longer than 50 characters</translation>
    </message>
    <message>
        <source>用户名不能以“.”开头</source>
        <translation>User Name cannot begin with "."</translation>
    </message>
    <message>
        <source>用户名不能包含“/”、“\”、引号或控制字符</source>
        <translation>User Name cannot contain "/", "\", quotes or control characters</translation>
    </message>
    <message>
        <source>“%1”是报告图片使用的名称，不能作为用户名</source>
        <translation>"%1" names a picture of the reports and cannot be a User Name</translation>
    </message>
    <message>
        <source>用户名“%1”不能用作签名文件名。</source>
        <translation>The User Name "%1" cannot name a signature file.</translation>
    </message>
    <message>
        <source>签名图片无法转换为 PNG。</source>
        <translation>The signature picture could not be converted to PNG.</translation>
    </message>
    <message>
        <source>签名文件未能删除：%1（%2）</source>
        <translation>The signature file could not be deleted: %1 (%2)</translation>
    </message>
</context>
<context>
    <name>NItemUserInfo</name>
    <message>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
    <message>
        <source>未曾使用</source>
        <translation>Never Login</translation>
    </message>
    <message>
        <source>修改密码</source>
        <translation>Change Password</translation>
    </message>
    <message>
        <source>移除</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>未曾登录</source>
        <translation>Never Login</translation>
    </message>
    <message>
        <source>一天内</source>
        <translation>Within one day</translation>
    </message>
    <message>
        <source>一周内</source>
        <translation>Within one week</translation>
    </message>
    <message>
        <source>一个月内</source>
        <translation>Within one month</translation>
    </message>
    <message>
        <source>三个月内</source>
        <translation>Within three months</translation>
    </message>
    <message>
        <source>三个月前</source>
        <translation>Three months ago</translation>
    </message>
</context>
</TS>
